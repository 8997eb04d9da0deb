0NAME          SMALLQP
ROWS
 N  COST
 G  REACH
COLUMNS
    X         COST        -1.0         REACH        1.0
    Y         COST        -2.0         REACH        2.0
RHS
    RHS       REACH        2.0
    RHS       COST        -1.0
BOUNDS
 UP BND       X            4.0
 UP BND       Y            4.0
QUADOBJ
    X         X            2.0
    X         Y            1.0
    Y         Y            4.0
ENDATA
