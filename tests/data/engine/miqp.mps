NAME          MIQP
ROWS
 N  OBJ
 G  TOTAL
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    X         OBJ         -1.0         TOTAL        1.0
    MARKER                 'MARKER'                 'INTEND'
    Y         OBJ         -1.0         TOTAL        1.0
RHS
    RHS       TOTAL        1.0
BOUNDS
 UP BND       X            4.0
 UP BND       Y            4.0
QUADOBJ
    X         X            2.0
    X         Y            1.0
    Y         Y            4.0
ENDATA
