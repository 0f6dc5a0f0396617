// A stand-in account library for the tests: two accounts, with the codes the program ignores
// and a line that breaks the three-digit rule among them, for the argument "meu" only.
#include <cstring>

extern "C" __attribute__((visibility("default"))) const char* PegaContasDll(const char* argument) {
    static const char kLines[] = "900 versão 2\r\n"
                                 "001 Casa\r\n"
                                 "002 joao\r\n"
                                 "003 segredo que não vem\r\n"
                                 "004 pop.casa.example\r\n"
                                 "005 smtp.casa.example\r\n"
                                 "006 joao@casa.example\r\n"
                                 "007 Provedor\r\n"
                                 "\r\n"
                                 "xx1 quebrada\n"
                                 "001 Trabalho\n"
                                 "002 maria\n"
                                 "004 pop.trabalho.example\n"
                                 "006 maria@trabalho.example\n"
                                 "007 Provedor\n";
    return argument && std::strcmp(argument, "meu") == 0 ? kLines : "";
}
