/* A seed-and-key library for the tests: the key is the seed reversed, each byte XOR 0x5A. */
#include <stdint.h>

#ifndef PRIVILEGES
#define PRIVILEGES 0x01
#endif

__attribute__((visibility("default"))) uint32_t XCP_GetAvailablePrivileges(uint8_t* privileges)
{
    *privileges = PRIVILEGES;
    return 0;
}

__attribute__((visibility("default"))) uint32_t XCP_ComputeKeyFromSeed(uint8_t privilege, uint8_t seedLength,
                                                                       uint8_t* seed, uint8_t* keyLength, uint8_t* key)
{
    if (privilege == 0 || *keyLength < seedLength)
        return 2;
    for (uint8_t i = 0; i < seedLength; ++i)
        key[i] = (uint8_t)(seed[seedLength - 1 - i] ^ 0x5A);
    *keyLength = seedLength;
    return 0;
}
