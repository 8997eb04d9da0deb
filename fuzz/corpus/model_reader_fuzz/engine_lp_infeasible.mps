0NAME          LPINFEAS
ROWS
 N  COST
 G  ATLEAST
 L  ATMOST
COLUMNS
    X         COST         1.0         ATLEAST      1.0
    X         ATMOST       1.0
    Y         COST         1.0         ATLEAST      1.0
    Y         ATMOST       1.0
RHS
    RHS       ATLEAST      5.0         ATMOST       3.0
ENDATA
