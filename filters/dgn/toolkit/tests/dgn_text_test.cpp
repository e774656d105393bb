// Texts and text nodes.
#include <gtest/gtest.h>
