* A quadratic objective coefficient too large for a double.
NAME          BIGQUAD
ROWS
 N  COST
 L  LIM
COLUMNS
    X         COST         1.0         LIM          1.0
    Y         COST         1.0         LIM          1.0
RHS
    RHS       LIM          4.0         COST         0.0
QUADOBJ
    X         X            1e400
ENDATA
