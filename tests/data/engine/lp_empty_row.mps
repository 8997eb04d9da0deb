NAME          EMPTYROW
ROWS
 N  obj
 E  empty
 L  lim
COLUMNS
    x         obj       -1
    y         obj       1              lim       1
RHS
    rhs       empty     5              lim       3
BOUNDS
 PL bnd       x
ENDATA
