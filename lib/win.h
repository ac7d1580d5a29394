// The window library in one include.
#pragma once
#include "lib/wbar.h"
#include "lib/wedit.h"
#include "lib/wframe.h"
#include "lib/whistory.h"
#include "lib/winit.h"
#include "lib/wio.h"
#include "lib/wkbrd.h"
#include "lib/wmouse.h"
#include "lib/wpldn.h"
#include "lib/wtypes.h"
#include "lib/wwind.h"
