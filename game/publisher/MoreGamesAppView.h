#pragma once
// The more-games list view lives with the other views in construct/.
#include "game/publisher/construct/MoreGamesAppView.h"
