#include "lib_serial_ports.h"

#include <libserialport.h>

namespace ledgio {

QStringList LibSerialPorts::portNames() const
{
    struct sp_port** ports = nullptr;
    if (sp_list_ports(&ports) != SP_OK)
        return {};
    QStringList names;
    for (int i = 0; ports[i]; ++i) {
        if (const char* name = sp_get_port_name(ports[i]))
            names << QString::fromLocal8Bit(name);
    }
    sp_free_port_list(ports);
    names.sort();
    return names;
}

}  // namespace ledgio
