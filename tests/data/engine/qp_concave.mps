NAME          QPCONCAVE
* A concave quadratic objective over a box: -X^2 - 0.5 Y^2 + 3 X + Y + Z, X and Y in [0, 4],
* Z in [0, 2]. Minimised it is not convex; maximised it is.
ROWS
 N  COST
 L  LIMIT
COLUMNS
    X         COST         3.0         LIMIT        1.0
    Y         COST         1.0         LIMIT        1.0
    Z         COST         1.0         LIMIT        1.0
RHS
    RHS       LIMIT        6.0
BOUNDS
 UP BND       X            4.0
 UP BND       Y            4.0
 UP BND       Z            2.0
QUADOBJ
    X         X           -2.0
    Y         Y           -1.0
ENDATA
