NAME          INTFRACHIGH
* An integer column whose bounds hold no whole number: [4.2, 4.9].
ROWS
 N  COST
 G  DEMAND
COLUMNS
    MARKER    'MARKER'     'INTORG'
    X         COST         1.0         DEMAND       1.0
    MARKER    'MARKER'     'INTEND'
    Y         COST         1.0         DEMAND       1.0
RHS
    RHS       DEMAND       1.0
BOUNDS
 LO BND       X            4.2
 UP BND       X            4.9
 UP BND       Y            10.0
ENDATA
