// The project's tests use the fake DTM that the installed test harness ships.
#pragma once

#include "tavrik/testing/fake_dtm.h"
