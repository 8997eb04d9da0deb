NAME          INDRANGED
ROWS
 N  COST
 L  BAND
 G  YMIN
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    Z         COST        -4.0         BAND         1.0
    MARKER                 'MARKER'                 'INTEND'
    X         COST         1.0         BAND         1.0
    Y         COST         3.0         BAND         1.0
    Y         YMIN         1.0
RHS
    RHS       BAND         8.0         YMIN         1.5
RANGES
    RNG       BAND         5.0
BOUNDS
 UP BND       Z            1.0
 UP BND       X           10.0
 UP BND       Y           10.0
ENDATA
