#pragma once

// The password generator's rating of its settings (not of a given password).
enum PasswordStrength
{
    PasswordStrengthWeak = 0,
    PasswordStrengthNormal = 1,
    PasswordStrengthStrong = 2,
    PasswordStrengthFantastic = 3
};

// The score: floor(sqrt(P) / 1048575) with P = (nAlphabetLength + 1) ^ nLength
// as an unsigned 64-bit number (2^56 - 1 when it does not fit), halved when
// not all four character classes are on. 0 for an empty alphabet.
int PasswordStrengthScore(int nAlphabetLength, int nLength, bool bAllClasses);

// Below 30 weak, below 70 normal, below 99 strong; 99 and more fantastic from
// length 16 on, else strong.
PasswordStrength RatePasswordStrength(int nAlphabetLength, int nLength, bool bAllClasses);
