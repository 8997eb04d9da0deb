NAME          QPBILINEAR
* X Y - X - Y: an indefinite Q with no diagonal, not convex for either sense.
ROWS
 N  COST
 L  LIMIT
COLUMNS
    X         COST        -1.0         LIMIT        1.0
    Y         COST        -1.0         LIMIT        1.0
RHS
    RHS       LIMIT        3.0
BOUNDS
 UP BND       X            2.0
 UP BND       Y            2.0
QUADOBJ
    X         Y            1.0
ENDATA
