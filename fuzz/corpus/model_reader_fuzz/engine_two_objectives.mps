0NAME          FIRSTOBJ
ROWS
 N  FIRST
 L  CAP
COLUMNS
    X         FIRST        3.0         CAP          1.0
    Y         FIRST        1.0         CAP          1.0
RHS
    RHS       CAP         10.0
BOUNDS
 UP BND       X            4.0
ENDATA
