#include <gtest/gtest.h>
#include "processor/ParameterLayout.h"
TEST (BandHelpers, Suffixes) { EXPECT_EQ (bandSuffix (5), "_mid"); }
