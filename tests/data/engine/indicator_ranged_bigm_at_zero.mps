NAME          INDRBIGM0
ROWS
 N  COST
 L  BANDUP
 G  YMIN
 G  BANDLO
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    Z         COST        -4.0         BANDUP     -12.0
    Z         BANDLO       4.0
    MARKER                 'MARKER'                 'INTEND'
    X         COST         1.0         BANDUP       1.0
    X         BANDLO       1.0
    Y         COST         3.0         BANDUP       1.0
    Y         YMIN         1.0         BANDLO       1.0
RHS
    RHS       BANDUP       8.0         YMIN         1.5
    RHS       BANDLO       3.0
BOUNDS
 UP BND       Z            1.0
 UP BND       X           10.0
 UP BND       Y           10.0
ENDATA
