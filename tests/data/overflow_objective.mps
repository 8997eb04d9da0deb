* An objective coefficient too large for a double.
NAME          BIGOBJ
ROWS
 N  COST
 L  LIM
COLUMNS
    X         COST         -1e309         LIM          1.0
    Y         COST         1.0         LIM          1.0
RHS
    RHS       LIM          4.0         COST         0.0
ENDATA
