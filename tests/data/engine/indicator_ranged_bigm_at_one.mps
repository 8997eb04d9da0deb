NAME          INDRBIGM1
ROWS
 N  COST
 L  BANDUP
 G  YMIN
 G  BANDLO
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    Z         COST        -4.0         BANDUP      14.0
    Z         BANDLO      -2.0
    MARKER                 'MARKER'                 'INTEND'
    X         COST         1.0         BANDUP       1.0
    X         BANDLO       1.0
    Y         COST         3.0         BANDUP       1.0
    Y         YMIN         1.0         BANDLO       1.0
RHS
    RHS       BANDUP      21.0         YMIN         1.5
BOUNDS
 UP BND       Z            1.0
 UP BND       X           10.0
 UP BND       Y           10.0
ENDATA
