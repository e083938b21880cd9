#pragma once

// The public half of the key that signs the update feed (RSA 3072, e = 65537),
// as juce::RSAKey text: exponent, then modulus, in hexadecimal. The private
// half never enters the source tree; the feed is signed offline with it.
namespace zelk::online
{
    inline constexpr const char* kFeedPublicKey =
        "10001,"
        "b151f385b74fa3b6517832abbe34b3d42c9b51f0442f41d8d1717bb3fe93646f"
        "9ad75e11c92d6d885a33e9466d61c4afc1ed6bb100f667ffeaeda021da7d3f18"
        "702fac6cd1fbbdbe29a451642a9adc6c6afa2efcc520b58d0d9635ae0c0e9594"
        "458e2caa3c6bc84296927f1caade126f697886a9b84ccb8ad1b5a6f721d7891c"
        "04c814a679b06dfcf2c0dd33d05a1be53b8532810e2faa42810892f14de831de"
        "6f9bfa5e1cd3d304e203f09a890350e9a92883d736952132794eed4e2c5a3d82"
        "149894339cb9cccb78e2099e0e480798b787102f56ef240ead9bb5a5045478f8"
        "ca01f4c7dfc7beb0bc6278c0e016b8c00bcb418f69b5bf1f126d91ab853172e0"
        "b97cd1ebcb95ed75a7e509d6e6d27feb0c170d5bba9b8d37a15074abd7271a5e"
        "a7710428d92591347c786dce5d0cfe6fd71c5d4a5f4962cfd5a6d1d967db5c27"
        "694d0dc26ad8966d645560e5c0ea88ec83504b745c8bd04f589dac790c86aa83"
        "9adc501caecdc4e5066991f202fb7638a461533fc80bcccd48953086086ee3e5";
}
