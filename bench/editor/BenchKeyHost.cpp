/*
 * Passes the key and the four modifier states unchanged to the default key table and returns its
 * answer.
 */
#include "bench/editor/BenchKeyHost.h"

#include "Shared/editor/DefaultKeyTable.h"

int CBenchKeyHost::TranslateKey(UINT nVirtKey, int nCtrl, int nShift, int nAlt, int nWin)
{
    return DefaultKeyActions(nVirtKey, nCtrl, nShift, nAlt, nWin);
}
