NAME          INTFRACROUNDS
* Integer columns whose fractional bounds round inward to whole ranges: X in [0.3, 1.6],
* Y in [-2.5, -0.5], Z in [1.2, 3.7]; W is continuous.
ROWS
 N  COST
 G  MIX
 L  CAP
COLUMNS
    MARKER    'MARKER'     'INTORG'
    X         COST         3.0         MIX          1.0
    X         CAP          1.0
    Y         COST         2.0         MIX         -1.0
    Z         COST        -1.5         MIX          1.0
    Z         CAP          1.0
    MARKER    'MARKER'     'INTEND'
    W         COST         1.0         MIX          1.0
    W         CAP          1.0
RHS
    RHS       MIX          2.5
    RHS       CAP          7.25
BOUNDS
 LO BND       X            0.3
 UP BND       X            1.6
 LO BND       Y           -2.5
 UP BND       Y           -0.5
 LO BND       Z            1.2
 UP BND       Z            3.7
 UP BND       W            4.0
ENDATA
