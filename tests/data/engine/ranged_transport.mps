NAME          RANGEDTRANSPORT
ROWS
 N  COST
 G  S0
 G  S1
 G  S2
 G  S3
 G  S4
 E  D0
 E  D1
 E  D2
 E  D3
 E  D4
 E  D5
COLUMNS
    X0_0      COST                20   S0                   1
    X0_0      D0                   1
    X0_1      COST                16   S0                   1
    X0_1      D1                   1
    X0_2      COST                19   S0                   1
    X0_2      D2                   1
    X0_3      COST                 3   S0                   1
    X0_3      D3                   1
    X0_4      COST                20   S0                   1
    X0_4      D4                   1
    X0_5      COST                 1   S0                   1
    X0_5      D5                   1
    X1_0      COST                16   S1                   1
    X1_0      D0                   1
    X1_1      COST                 9   S1                   1
    X1_1      D1                   1
    X1_2      COST                18   S1                   1
    X1_2      D2                   1
    X1_3      COST                 8   S1                   1
    X1_3      D3                   1
    X1_4      COST                 7   S1                   1
    X1_4      D4                   1
    X1_5      COST                16   S1                   1
    X1_5      D5                   1
    X2_0      COST                18   S2                   1
    X2_0      D0                   1
    X2_1      COST                18   S2                   1
    X2_1      D1                   1
    X2_2      COST                16   S2                   1
    X2_2      D2                   1
    X2_3      COST                13   S2                   1
    X2_3      D3                   1
    X2_4      COST                 5   S2                   1
    X2_4      D4                   1
    X2_5      COST                 8   S2                   1
    X2_5      D5                   1
    X3_0      COST                 5   S3                   1
    X3_0      D0                   1
    X3_1      COST                17   S3                   1
    X3_1      D1                   1
    X3_2      COST                13   S3                   1
    X3_2      D2                   1
    X3_3      COST                 1   S3                   1
    X3_3      D3                   1
    X3_4      COST                 3   S3                   1
    X3_4      D4                   1
    X3_5      COST                 6   S3                   1
    X3_5      D5                   1
    X4_0      COST                19   S4                   1
    X4_0      D0                   1
    X4_1      COST                 2   S4                   1
    X4_1      D1                   1
    X4_2      COST                10   S4                   1
    X4_2      D2                   1
    X4_3      COST                 1   S4                   1
    X4_3      D3                   1
    X4_4      COST                 9   S4                   1
    X4_4      D4                   1
    X4_5      COST                16   S4                   1
    X4_5      D5                   1
RHS
    RHS       S0                20.4
    RHS       S1                20.4
    RHS       S2                20.4
    RHS       S3                20.4
    RHS       S4                20.4
    RHS       D0                  17
    RHS       D1                  28
    RHS       D2                  27
    RHS       D3                  14
    RHS       D4                  21
    RHS       D5                  39
RANGES
    RNG       S0                17.5
    RNG       S1                17.5
    RNG       S2                17.5
    RNG       S3                17.5
    RNG       S4                17.5
ENDATA
