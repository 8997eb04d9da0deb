0NAME          MAXSENSE
OBJSENSE
    MAX
ROWS
 N  PROFIT
 L  LIMIT
COLUMNS
    X         PROFIT       1.0         LIMIT        1.0
RHS
    RHS       LIMIT        4.0
ENDATA
