library(testthat)
library(chronoset)

test_check("chronoset")
