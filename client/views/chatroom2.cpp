#include "chatroom2.h"
