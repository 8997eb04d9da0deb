NAME          INDNEVER
ROWS
 N  COST
 L  CAP
 G  WHENOFF
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    Z         COST         5.0
    MARKER                 'MARKER'                 'INTEND'
    X         COST        -1.0         CAP          1.0
    X         WHENOFF      1.0
    Y         COST        -1.0         CAP          1.0
    Y         WHENOFF      1.0
RHS
    RHS       CAP         12.0         WHENOFF      1e30
BOUNDS
 UP BND       Z            1.0
 UP BND       X           10.0
 UP BND       Y           10.0
ENDATA
