# Makes the self-contained page: PAGE with its <script src="kelvo.js"> replaced by the content
# of SCRIPT (which holds the module and the data), written to OUT.
file(READ ${PAGE} page)
file(READ ${SCRIPT} script)
# Inside a script element the text "</script" would end it early.
string(REPLACE "</script" "<\\/script" script "${script}")
set(tag "<script src=\"kelvo.js\"></script>")
string(FIND "${page}" "${tag}" at)
if(at LESS 0)
  message(FATAL_ERROR "${PAGE} has no ${tag}")
endif()
string(LENGTH "${tag}" tag_length)
string(SUBSTRING "${page}" 0 ${at} head)
math(EXPR rest_at "${at} + ${tag_length}")
string(SUBSTRING "${page}" ${rest_at} -1 tail)
file(WRITE ${OUT} "${head}<script>\n${script}\n</script>${tail}")
