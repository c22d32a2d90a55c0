#include "drive/disk_params.h"

// Static storage: every byte is zero before the first probe.
DiskParamsRecord DiskParams;
