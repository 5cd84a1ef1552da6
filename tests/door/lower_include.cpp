// A front end that includes a layer below the door: the build must refuse it.
#include "tracks/trackrow.h"
