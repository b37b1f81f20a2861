/*
 * Defines addMemberListOperations with an empty body: calling it adds no operation.
 */
#include "app/operation.h"
void addMemberListOperations(Operations &)
{
}
