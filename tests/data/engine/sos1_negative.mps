* Members that can be negative: the LP point (1, -1, -1) sums to 0 on either side of a weight.
* One non-zero member: -1 at best.
NAME          SOSNEGATIVE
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
 S1 SOS       SET1         1
    X1        1.0
    X2        2.0
    X3        3.0
ENDATA
