NAME          SCNOUB
ROWS
 N  COST
 G  DEMAND
COLUMNS
    BIG       COST         1.0         DEMAND       1.0
    SMALL     COST         3.0         DEMAND       1.0
RHS
    RHS       DEMAND       1.0
BOUNDS
 LO BND       BIG          2.0
 UP BND       SMALL        1.5
ENDATA
