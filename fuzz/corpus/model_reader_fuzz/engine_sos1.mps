0NAME          SOSONE
ROWS
 N  COST
 L  CAP
COLUMNS
    X1        COST        -1.0         CAP          1.0
    X2        COST        -2.0         CAP          1.0
    X3        COST        -3.0         CAP          1.0
RHS
    RHS       CAP          2.0
BOUNDS
 UP BND       X1           1.0
 UP BND       X2           1.0
 UP BND       X3           0.8
SOS
 S1 SOS       SET1         1
    X1        1.0
    X2        2.0
    X3        3.0
ENDATA
