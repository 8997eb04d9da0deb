NAME          ROWINFE
ROWS
 N  COST
 E  ATLEAST
 L  ATMOST
COLUMNS
    X         COST         1.0         ATLEAST      1.0
    X         ATMOST       1.0
    Y         COST         1.0         ATLEAST      1.0
RHS
    RHS       ATLEAST      1e30        ATMOST       4.0
ENDATA
