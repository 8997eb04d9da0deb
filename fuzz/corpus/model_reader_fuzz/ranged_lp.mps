0NAME          RANGEDLP
ROWS
 N  COST
 L  LIM1
 G  LIM2
 E  MYEQN
 L  RNG
COLUMNS
    X1        COST         1.0         LIM1         1.0
    X1        LIM2         1.0
    X2        COST         2.0         LIM1         1.0
    X2        MYEQN       -1.0
    X3        COST        -3.0         MYEQN        1.0
    X3        RNG          1.0
    X4        COST         3.0         RNG          1.0
RHS
    RHS       COST        -5.0         LIM1         4.0
    RHS       LIM2         1.0         MYEQN        7.0
    RHS       RNG          8.0
RANGES
    RNG       RNG          3.0
BOUNDS
 UP BND       X1           4.0
 LO BND       X2          -1.0
 UP BND       X2           1.0
 UP BND       X3          10.0
ENDATA
