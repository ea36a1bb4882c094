*QUORVALIS#CHS-file#3.1* Region: input set, three criteria
outpute9.mcd
3
Income +
Profit +
Morbid. -
