NAME          MIPUNBD
ROWS
 N  COST
 L  GAP
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    X         COST        -1.0         GAP          1.0
    MARKER                 'MARKER'                 'INTEND'
    Y         COST        -1.0         GAP         -1.0
RHS
    RHS       GAP          1.0
ENDATA
