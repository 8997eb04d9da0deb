1\ CoinLpIO reads for ever when the file ends in "Binaries" without a newline and End.
Minimize
 cost: x
Subject To
 c: x <= 0
Binaries