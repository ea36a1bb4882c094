// The lab's session record, defined once, and the identity of the set its decision belongs to.
// Used by every stage and screen of the lab.
#include "lab/lab.h"

#include <string.h>
#include <sys/stat.h>

static lab_session session_at_start(void)
{
    lab_session s;
    memset(&s, 0, sizeof s);
    s.area_upper = area_upper_start;
    s.area_lower = area_lower_start;
    s.set_area_upper = area_upper_start;
    s.set_area_lower = area_lower_start;
    return s;
}

lab_session lab = session_at_start();

void lab_reset(void)
{
    lab = session_at_start();
}

static int identify(const char* path, lab_set_identity* id)
{
    struct stat st;
    if (stat(path, &st) != 0) return 0;
    id->known = 1;
    id->dev = st.st_dev;
    id->ino = st.st_ino;
    id->size = st.st_size;
    id->mtime = st.st_mtim;
    return 1;
}

void lab_decision_taken(const char* path)
{
    identify(path, &lab.decision_set);
}

int16_t lab_decision_current(const char* path)
{
    const lab_set_identity& was = lab.decision_set;
    lab_set_identity now;
    if (!was.known || !identify(path, &now)) return 0;
    return now.dev == was.dev && now.ino == was.ino && now.size == was.size &&
           now.mtime.tv_sec == was.mtime.tv_sec && now.mtime.tv_nsec == was.mtime.tv_nsec;
}
