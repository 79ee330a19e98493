#include <iostream>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::cout << "zarododi-cli\n";
    return 0;
}
