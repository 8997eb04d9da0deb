* As sos1_negative.mps with a set of type 2: two neighbours, -2 at best.
NAME          SOS2NEG
ROWS
 N  COST
 L  LINK
COLUMNS
    X1        COST        -1.0         LINK         1.0
    X2        COST         1.0         LINK        -1.0
    X3        COST         1.0         LINK         1.0
RHS
    RHS       LINK         3.0
BOUNDS
 LO BND       X1          -2.0
 UP BND       X1           1.0
 LO BND       X2          -1.0
 UP BND       X2           2.0
 LO BND       X3          -1.0
 UP BND       X3           2.0
SOS
 S2 SOS       SET1         1
    X1        1.0
    X2        2.0
    X3        3.0
ENDATA
