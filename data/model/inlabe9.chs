*QUORVALIS#CHS-file#3.1* Region: input set, three criteria
outputr9.mcd
3
Income +
Profit +
Morbidity -
