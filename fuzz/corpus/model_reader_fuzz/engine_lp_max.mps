0NAME          LPMAX
ROWS
 N  PROFIT
 L  LIMIT1
 L  LIMIT2
COLUMNS
    X         PROFIT       3.0         LIMIT1       1.0
    X         LIMIT2       1.0
    Y         PROFIT       2.0         LIMIT1       1.0
    Y         LIMIT2       3.0
RHS
    RHS       LIMIT1       4.0         LIMIT2       6.0
BOUNDS
 UP BND       X            3.0
ENDATA
