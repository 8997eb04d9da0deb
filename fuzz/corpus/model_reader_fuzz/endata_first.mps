0ENDATA         LPUNBD
ROWS
 N  COST
 L  GAP
COLUMNS
    X         COST         -1.0         GAP          1.0
RHS
    RHS       GAP          1.0
ENDATA
