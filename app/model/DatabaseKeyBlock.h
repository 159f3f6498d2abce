#pragma once

class CByteBuffer;

// The key material that scrambles every data file: 1848 bytes expanded from
// the build setting QM_DATABASE_KEY_SEED. Files written with one seed open
// only with the same seed. Filled on first use; never changes afterwards.
const CByteBuffer& GetBuiltInDatabaseKey();
