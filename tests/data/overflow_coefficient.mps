* A matrix coefficient too large for a double.
NAME          BIGCOEF
ROWS
 N  COST
 L  LIM
COLUMNS
    X         COST         1.0         LIM          1e400
    Y         COST         1.0         LIM          1.0
RHS
    RHS       LIM          4.0         COST         0.0
ENDATA
