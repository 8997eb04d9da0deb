0NAME          SECONDOBJ
ROWS
 N  SECOND
 L  CAP
 G  HOLDFIRST
COLUMNS
    X         SECOND      -1.0         CAP          1.0
    X         HOLDFIRST    3.0
    Y         SECOND       0.5         CAP          1.0
    Y         HOLDFIRST    1.0
RHS
    RHS       CAP         10.0         HOLDFIRST   18.0
BOUNDS
 UP BND       X            4.0
ENDATA
