// The reference side of the save file interop tests: the game's save record
// declared as the game declares it, written and read by mono's BinaryFormatter.
//
// Built twice from this one file: with SAVE_TYPES into Assembly-CSharp.dll
// (the save record's library, named as the game's own assembly), and without
// it into SaveTool.exe, which references that library.
//
//   SaveTool.exe write STATE.json OUT   save the state (our JSON form) to OUT
//   SaveTool.exe replay OPS OUT         a new game's save after list operations,
//                                       e.g. "add:5,remove:0,removeat:1,insert:0:7,clear"
//   SaveTool.exe read FILE              print FILE's state in our JSON form
//   SaveTool.exe bench N                median ns of N encodes of a new game's save
using System;
using System.Collections;

#if SAVE_TYPES

[Serializable]
public class Global {
    [Serializable]
    public class SaveData {
        public bool[] hit_arr = new bool[105];
        public bool[] obj_eff_arr1 = new bool[105];
        public bool[] obj_arr = new bool[105];
        public bool[] seen_arr = new bool[105];
        public bool[] code_arr = new bool[105];
        public bool[] door_arr = new bool[105];
        public ArrayList inv_arr = new ArrayList();
        public bool resume;

        // A new game starts with four empty inventory slots.
        public SaveData() {
            for (int i = 0; i < 4; i++) inv_arr.Add(0);
        }
    }
}

#else

using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

public static class SaveTool {
    static readonly string[] FlagNames = { "hit_arr", "obj_eff_arr1", "obj_arr", "seen_arr", "code_arr", "door_arr" };

    static FieldInfo ListField(string name) {
        return typeof(ArrayList).GetField(name, BindingFlags.NonPublic | BindingFlags.Instance);
    }

    static bool[] Flags(Global.SaveData d, string name) {
        return (bool[])typeof(Global.SaveData).GetField(name).GetValue(d);
    }

    // ---- our JSON form, just enough of JSON for it
    class Json {
        readonly string s;
        int p;
        Json(string text) { s = text; }
        public static object Parse(string text) {
            var j = new Json(text);
            object v = j.Value();
            j.Space();
            if (j.p != j.s.Length) throw new FormatException("trailing text in JSON");
            return v;
        }
        void Space() { while (p < s.Length && char.IsWhiteSpace(s[p])) p++; }
        object Value() {
            Space();
            if (p >= s.Length) throw new FormatException("truncated JSON");
            char c = s[p];
            if (c == '{') {
                var o = new Dictionary<string, object>();
                p++; Space();
                if (s[p] == '}') { p++; return o; }
                while (true) {
                    Space();
                    string k = (string)Value();
                    Space(); Expect(':');
                    o[k] = Value();
                    Space();
                    if (s[p] == ',') { p++; continue; }
                    Expect('}');
                    return o;
                }
            }
            if (c == '[') {
                var a = new List<object>();
                p++; Space();
                if (s[p] == ']') { p++; return a; }
                while (true) {
                    a.Add(Value());
                    Space();
                    if (s[p] == ',') { p++; continue; }
                    Expect(']');
                    return a;
                }
            }
            if (c == '"') {
                int end = s.IndexOf('"', p + 1);
                string v = s.Substring(p + 1, end - p - 1);
                p = end + 1;
                return v;
            }
            if (s.Substring(p).StartsWith("true")) { p += 4; return true; }
            if (s.Substring(p).StartsWith("false")) { p += 5; return false; }
            int start = p;
            while (p < s.Length && (char.IsDigit(s[p]) || s[p] == '-')) p++;
            return long.Parse(s.Substring(start, p - start), CultureInfo.InvariantCulture);
        }
        void Expect(char c) {
            if (p >= s.Length || s[p] != c) throw new FormatException("expected '" + c + "' at " + p);
            p++;
        }
    }

    static Global.SaveData FromJson(string text) {
        var o = (Dictionary<string, object>)Json.Parse(text);
        var d = new Global.SaveData();
        foreach (string name in FlagNames) {
            bool[] flags = Flags(d, name);
            foreach (object i in (List<object>)o[name]) flags[(int)(long)i] = true;
        }
        var items = (List<object>)o["inv_arr"];
        var store = new object[(int)(long)o["inv_capacity"]];
        for (int i = 0; i < items.Count; i++) store[i] = (int)(long)items[i];
        // A loaded list keeps its capacity and change counter, which no
        // public member of ArrayList can set.
        ListField("_items").SetValue(d.inv_arr, store);
        ListField("_size").SetValue(d.inv_arr, items.Count);
        ListField("_version").SetValue(d.inv_arr, (int)(long)o["inv_version"]);
        d.resume = (bool)o["resume"];
        return d;
    }

    static string ToJson(Global.SaveData d) {
        var b = new StringBuilder("{");
        foreach (string name in FlagNames) {
            b.Append('"').Append(name).Append("\":[");
            bool[] flags = Flags(d, name);
            bool first = true;
            for (int i = 0; i < flags.Length; i++) {
                if (!flags[i]) continue;
                if (!first) b.Append(',');
                b.Append(i);
                first = false;
            }
            b.Append("],");
        }
        b.Append("\"inv_arr\":[");
        for (int i = 0; i < d.inv_arr.Count; i++) b.Append(i == 0 ? "" : ",").Append((int)d.inv_arr[i]);
        b.Append("],\"inv_capacity\":").Append(((object[])ListField("_items").GetValue(d.inv_arr)).Length);
        b.Append(",\"inv_version\":").Append((int)ListField("_version").GetValue(d.inv_arr));
        b.Append(",\"resume\":").Append(d.resume ? "true" : "false").Append('}');
        return b.ToString();
    }

    static void Replay(ArrayList list, string ops) {
        foreach (string op in ops.Split(new[] { ',' }, StringSplitOptions.RemoveEmptyEntries)) {
            string[] f = op.Split(':');
            switch (f[0]) {
            case "add": list.Add(int.Parse(f[1])); break;
            case "remove": list.Remove(int.Parse(f[1])); break;
            case "removeat": list.RemoveAt(int.Parse(f[1])); break;
            case "insert": list.Insert(int.Parse(f[1]), int.Parse(f[2])); break;
            case "clear": list.Clear(); break;
            default: throw new ArgumentException("unknown operation " + op);
            }
        }
    }

    static void Save(Global.SaveData d, string path) {
        using (var f = File.Create(path)) new BinaryFormatter().Serialize(f, d);
    }

    static long Bench(int n) {
        var d = new Global.SaveData();
        var formatter = new BinaryFormatter();
        var ms = new MemoryStream();
        var ticks = new long[n];
        for (int i = 0; i < n + n / 10 + 10; i++) {
            ms.Position = 0;
            ms.SetLength(0);
            long t0 = Stopwatch.GetTimestamp();
            formatter.Serialize(ms, d);
            long t = Stopwatch.GetTimestamp() - t0;
            if (i >= n / 10 + 10) ticks[i - n / 10 - 10] = t;  // after warming up the JIT
        }
        Array.Sort(ticks);
        return (long)(ticks[n / 2] * (1e9 / Stopwatch.Frequency));
    }

    public static int Main(string[] args) {
        try {
            if (args.Length == 3 && args[0] == "write") {
                Save(FromJson(File.ReadAllText(args[1])), args[2]);
            } else if (args.Length == 3 && args[0] == "replay") {
                var d = new Global.SaveData();
                Replay(d.inv_arr, args[1]);
                Save(d, args[2]);
            } else if (args.Length == 2 && args[0] == "read") {
                using (var f = File.OpenRead(args[1]))
                    Console.WriteLine(ToJson((Global.SaveData)new BinaryFormatter().Deserialize(f)));
            } else if (args.Length == 2 && args[0] == "bench") {
                Console.WriteLine("median_ns_per_encode " + Bench(int.Parse(args[1])));
            } else {
                Console.Error.WriteLine("usage: SaveTool.exe write STATE.json OUT | replay OPS OUT | read FILE | bench N");
                return 2;
            }
            return 0;
        } catch (Exception e) {
            Console.Error.WriteLine("SaveTool: " + e.GetType().Name + ": " + e.Message);
            return 1;
        }
    }
}

#endif
