NAME          INTNEGFRAC
* An integer column whose negative bounds hold no whole number: [-0.7, -0.2].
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
 LO BND       X            -0.7
 UP BND       X            -0.2
 UP BND       Y            10.0
ENDATA
