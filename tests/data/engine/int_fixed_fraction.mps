NAME          INTFIXEDFRAC
* An integer column fixed at a fraction.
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
 FX BND       X            1.5
 UP BND       Y            10.0
ENDATA
