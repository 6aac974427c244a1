package org.musictoy.host;

import java.awt.Desktop;
import java.io.IOException;
import java.net.URI;
import java.net.URISyntaxException;
import java.net.URLEncoder;
import java.nio.charset.StandardCharsets;
import java.util.Locale;
import java.util.regex.Pattern;

/** Store links and the support mail, handed to the desktop's browser and mail program. */
final class HostLinks {
    // Deliberately plain: one @, no spaces, no characters that would end the address in a URI.
    private static final Pattern ADDRESS = Pattern.compile("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+");

    private HostLinks() {}

    /** Links come from a downloaded catalogue, so only ordinary web pages are opened. */
    static boolean isWebLink(String link) {
        if (link == null) return false;
        try {
            URI uri = new URI(link);
            String scheme = uri.getScheme();
            if (scheme == null) return false;
            scheme = scheme.toLowerCase(Locale.ROOT);
            int port = uri.getPort();
            return (scheme.equals("http") || scheme.equals("https")) && uri.getHost() != null
                    && !uri.getHost().isEmpty()
                    // A user name hides the real host from a reader ("http://shop@evil/").
                    && uri.getRawUserInfo() == null && (port == -1 || (port >= 1 && port <= 65535));
        } catch (URISyntaxException e) {
            return false;
        }
    }

    // Package ids as the stores use them; nothing that could change the page address.
    private static final Pattern PACKAGE = Pattern.compile("[A-Za-z0-9._]{1,200}");

    /**
     * The stores' own links, as a phone's store app takes them, as the store's web page (a desktop
     * has no store app); null for any other link.
     */
    static String storeWebPage(String link) {
        if (link == null) return null;
        String[][] stores = {{"market://details?id=", "https://play.google.com/store/apps/details?id="},
                {"amzn://apps/android?p=", "https://www.amazon.com/gp/mas/dl/android?p="}};
        for (String[] store : stores) {
            if (link.regionMatches(true, 0, store[0], 0, store[0].length())) {
                String id = link.substring(store[0].length());
                return PACKAGE.matcher(id).matches() ? store[1] + id : null;
            }
        }
        return null;
    }

    static void openAppUrl(String link) {
        String page = storeWebPage(link);
        if (page != null) link = page;
        if (!isWebLink(link)) {
            HostLog.problem("refused URL " + escaped(link));
            return;
        }
        open(URI.create(link), false);
    }

    /** The text with control characters shown as \\xNN or \\uNNNN, so a log line stays one line. */
    static String escaped(String text) {
        if (text == null) return "(none)";
        StringBuilder out = new StringBuilder(text.length());
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            if (c < 0x20 || c == 0x7F) {
                out.append(String.format("\\x%02X", (int) c));
            } else if ((c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029 || c == '\\') {
                out.append(String.format("\\u%04X", (int) c));
            } else {
                out.append(c);
            }
        }
        return out.toString();
    }

    /** A mailto: link; subject and body are percent-encoded (spaces as %20, not +). */
    static String mailtoLink(String address, String subject, String body) {
        return "mailto:" + address + "?subject=" + encode(subject) + "&body=" + encode(body);
    }

    static void sendEmail(String subject, String body) {
        String address = HostSettings.supportAddress();
        if (!ADDRESS.matcher(address).matches()) {
            HostLog.problem("refused support address " + escaped(address));
            return;
        }
        open(URI.create(mailtoLink(address, subject == null ? "" : subject, body == null ? "" : body)), true);
    }

    private static String encode(String text) {
        return URLEncoder.encode(text, StandardCharsets.UTF_8).replace("+", "%20");
    }

    private static void open(URI uri, boolean mail) {
        HostLog.line("open URL " + escaped(uri.toString()));
        if (HostSettings.isHeadless() || !Desktop.isDesktopSupported()) return;
        Desktop desktop = Desktop.getDesktop();
        Desktop.Action action = mail ? Desktop.Action.MAIL : Desktop.Action.BROWSE;
        if (!desktop.isSupported(action)) {
            HostLog.problem("no program to open " + uri.getScheme() + " links");
            return;
        }
        // Starting a browser can take a while; the engine's frames go on meanwhile.
        Thread opener = new Thread(() -> {
            try {
                if (mail) {
                    desktop.mail(uri);
                } else {
                    desktop.browse(uri);
                }
            } catch (IOException | RuntimeException e) {
                HostLog.problem("could not open " + escaped(uri.toString()) + ": " + escaped(e.getMessage()));
            }
        }, "host-open-link");
        opener.setDaemon(true);
        opener.start();
    }
}
