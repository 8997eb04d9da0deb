1\ The End keyword is missing: CoinLpIO fails on this file.
Minimize
 cost: x + y
Subject To
 low: x + y >= 1
