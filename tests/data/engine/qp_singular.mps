NAME          QPSINGULAR
* (X - Y)^2 + X - 3 Y: a positive semidefinite but singular Q.
ROWS
 N  COST
 L  LIMIT
COLUMNS
    X         COST         1.0         LIMIT        1.0
    Y         COST        -3.0         LIMIT        1.0
RHS
    RHS       LIMIT        4.0
BOUNDS
 UP BND       X            3.0
 UP BND       Y            3.0
QUADOBJ
    X         X            2.0
    X         Y           -2.0
    Y         Y            2.0
ENDATA
